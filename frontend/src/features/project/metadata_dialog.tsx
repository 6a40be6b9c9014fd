// The metadata of the open file: its handle, its custom fields and its references.
import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";
import { getFileMetadata, getFileReferences, saveMetadataField } from "../../bindings/commands";
import type { MetadataField } from "../../bindings/types";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { fileRouteByPath } from "../files/tree_items";
import { fileNameOf } from "../shell/path_names";
import { FieldDialog } from "./field_dialog";
import { HandleEditor } from "./handle_editor";
import { customFields, fieldSaveValues, folderOf, listValue, referenceLists, type FieldValue, type ReferenceEntry } from "./metadata_rules";
import { useProjectHandles } from "./use_project_handles";

interface Props {
  projectId: string;
  filePath: string;
  fileName: string;
  onClose: () => void;
}

function fieldValue(field: MetadataField): FieldValue {
  if (field.field_type === "list") return { type: "list", handles: listValue(field.value_json) };
  if (field.field_type === "number") return { type: "number", text: field.value_number === undefined || field.value_number === null ? "" : String(field.value_number) };
  return { type: "string", text: field.value_text ?? "" };
}

export function MetadataDialog({ projectId, filePath, fileName, onClose }: Props) {
  const navigate = useNavigate();
  const { handles, refresh: refreshHandles } = useProjectHandles(projectId);
  const [fields, setFields] = useState<MetadataField[]>([]);
  const [references, setReferences] = useState<ReturnType<typeof referenceLists> | null>(null);
  const [fieldDialog, setFieldDialog] = useState<{ editing?: { name: string; value: FieldValue } } | null>(null);

  const loadMetadata = useCallback(async () => {
    const result = await getFileMetadata(projectId, filePath).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (result.status === "error") console.error("[MetadataDialog] get_file_metadata failed:", result.error);
    else setFields(customFields(result.data?.fields ?? []));
  }, [projectId, filePath]);

  useEffect(() => {
    void loadMetadata();
  }, [loadMetadata]);

  // Read under the file's path and, once its handle is known, under the handle too: the
  // mentions of this file by handle are stored under the handle.
  const handle = handles.find((entry) => entry.filePath === filePath)?.handle ?? null;
  useEffect(() => {
    let live = true;
    const read = (name: string) =>
      getFileReferences(projectId, name).then((result) => {
        if (result.status === "ok") return result.data;
        console.error("[MetadataDialog] get_file_references failed:", result.error);
        return null;
      });
    void Promise.all([read(filePath), handle === null ? null : read(handle)]).then(([byPath, byHandle]) => {
      if (!live || byPath === null) return;
      setReferences(referenceLists([...byPath.incoming, ...(byHandle?.incoming ?? [])], byPath.outgoing, handles));
    });
    return () => {
      live = false;
    };
  }, [projectId, filePath, handle, handles]);

  const openPath = (path: string) => {
    navigate(fileRouteByPath(projectId, path), { state: { filePath: path, fileName: fileNameOf(path) } });
    onClose();
  };

  const saveInPlace = async (field: MetadataField, text: string) => {
    const current = fieldValue(field);
    if (current.type === "list" || current.text === text) return;
    const values = fieldSaveValues({ type: current.type, text });
    const result = await saveMetadataField(projectId, filePath, field.field_name, values.fieldType, values.valueText, values.valueNumber, values.valueJson).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (result.status === "error") console.error("[MetadataDialog] save_metadata_field failed:", result.error);
    await loadMetadata();
  };

  const referenceList = (title: string, entries: ReferenceEntry[]) =>
    entries.length > 0 && (
      <div className="project-references">
        <p className="project-section__subtitle">{`${title} (${entries.length})`}</p>
        {entries.map((reference) => (
          <button key={reference.id} type="button" className="project-reference" onClick={() => openPath(reference.filePath)}>
            <span>{fileNameOf(reference.filePath)}</span>
            <span className="project-muted">{folderOf(reference.filePath)}</span>
            {reference.context !== null && <span className="project-reference__context">{`...${reference.context}...`}</span>}
          </button>
        ))}
      </div>
    );

  const title = `Metadata - ${fileName || fileNameOf(filePath) || "File"}`;
  const hasReferences = references !== null && (references.referencedBy.length > 0 || references.references.length > 0);
  return (
    <Modal open title={title} size="2xl" onClose={onClose}>
      <div className="project-settings">
        <section className="project-section">
          <h3 className="project-section__title">File Metadata</h3>
          <HandleEditor projectId={projectId} filePath={filePath} onChanged={() => void refreshHandles()} />
        </section>
        <section className="project-section">
          <div className="project-settings__header">
            <h3 className="project-section__title">Custom Fields</h3>
            <Button size="sm" variant="secondary" onClick={() => setFieldDialog({})}>
              Add Field
            </Button>
          </div>
          {fields.length === 0 && <p className="project-muted">No custom fields yet. Click &quot;Add Field&quot; to create one.</p>}
          {fields.map((field) => {
            const value = fieldValue(field);
            return (
              <div key={field.field_name} className="project-field" data-field={field.field_name}>
                <dt>
                  {field.field_name} <span className="project-muted">({field.field_type})</span>
                </dt>
                <dd>
                  {value.type === "list" ? (
                    <div className="project-row project-row--wrap">
                      {value.handles.length === 0 && <span className="project-muted">No items selected</span>}
                      {value.handles.map((handle) => {
                        const target = handles.find((entry) => entry.handle === handle);
                        return (
                          <button key={handle} type="button" className="project-chip" onClick={() => target !== undefined && openPath(target.filePath)}>
                            {`@${handle}`}
                            {target !== undefined && <span className="project-muted">{folderOf(target.filePath)}</span>}
                          </button>
                        );
                      })}
                      <Button size="sm" variant="ghost" onClick={() => setFieldDialog({ editing: { name: field.field_name, value } })}>
                        Edit
                      </Button>
                    </div>
                  ) : (
                    <input
                      className="ui-control"
                      aria-label={field.field_name}
                      type={value.type === "number" ? "number" : "text"}
                      defaultValue={value.text}
                      onBlur={(event) => void saveInPlace(field, event.target.value)}
                    />
                  )}
                </dd>
              </div>
            );
          })}
        </section>
        <section className="project-section">
          <h3 className="project-section__title">References</h3>
          {hasReferences ? (
            <>
              {referenceList("Referenced By", references.referencedBy)}
              {referenceList("References", references.references)}
            </>
          ) : (
            <p className="project-muted">No references found. Use @filename to reference other files.</p>
          )}
        </section>
      </div>
      {fieldDialog !== null && (
        <FieldDialog
          projectId={projectId}
          filePath={filePath}
          handles={handles}
          {...(fieldDialog.editing !== undefined ? { editing: fieldDialog.editing } : {})}
          onClose={() => setFieldDialog(null)}
          onSaved={() => void loadMetadata()}
        />
      )}
    </Modal>
  );
}
