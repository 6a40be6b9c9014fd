// The project header at the top of the project sidebar: the project's name and its
// menu, and the dialogs the menu opens.
import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { getProject, getProjectSettings, saveProjectSettings } from "../../bindings/commands";
import type { ProjectSettings } from "../../bindings/types";
import { Menu, type MenuItem } from "../../ui/menu";
import { AppEvents } from "../../ipc/app_events";
import { ExportAudioDialog } from "../export/export_audio_dialog";
import { ExportFilesDialog } from "../export/export_files_dialog";
import { ExportPdfDialog } from "../export/export_pdf_dialog";
import { openFileStore, useOpenFile } from "../files/open_file";
import { isStoryboardPath } from "../frame/editor_mode";
import { choosePdf, PdfImportDialog } from "../files/pdf_import_dialog";
import { MetadataDialog } from "./metadata_dialog";
import { PAGE_WIDTHS } from "../document_views/page_widths";
import { useProjectFollow } from "./project_follow";
import { ProjectSettingsDialog } from "./project_settings_dialog";
import { announcePageWidth } from "../document_views/settings_events";
import { saveInputFrom } from "./settings_input";
import "./project.css";

const ComfyUiSettingsModal = lazy(() => import("../comfy/comfy_settings_modal").then((m) => ({ default: m.ComfyUiSettingsModal })));

export function ProjectHeader({ projectId }: { projectId: string }) {
  const navigate = useNavigate();
  const location = useLocation();
  // Null until get_project answers; the header shows the id meanwhile.
  const [name, setName] = useState<string | null>(null);
  const [settings, setSettings] = useState<ProjectSettings | null>(null);
  const [pageWidth, setPageWidth] = useState("full");
  const [menuOpen, setMenuOpen] = useState(false);
  const [dialog, setDialog] = useState<"settings" | "metadata" | "export-audio" | "export-pdf" | "export-files" | "comfyui" | null>(null);
  const [pdfPath, setPdfPath] = useState<string | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const openFile = useOpenFile(projectId);

  // The header lives as long as the project route, so it follows the open file for every view.
  useEffect(() => {
    openFileStore.follow(projectId, location.pathname, location.state);
  }, [projectId, location]);

  useEffect(() => {
    let live = true;
    getProject(projectId).then(
      (result) => live && result.status === "ok" && setName(result.data.name),
      (error: unknown) => console.error("[ProjectHeader] get_project failed:", error),
    );
    return () => {
      live = false;
    };
  }, [projectId]);

  const loadSettings = useCallback(async () => {
    const result = await getProjectSettings(projectId).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (result.status === "error") return;
    setSettings(result.data);
    setPageWidth(result.data?.editor_page_width ?? "medium");
  }, [projectId]);

  useEffect(() => {
    void loadSettings();
  }, [loadSettings]);

  useProjectFollow(projectId, { onRenamed: setName, onSettingsChanged: () => void loadSettings() });

  const choosePageWidth = async (width: string) => {
    setPageWidth(width);
    const result = await saveProjectSettings(saveInputFrom(projectId, { ...settings, editor_page_width: width })).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (result.status === "error") {
      console.error("Failed to save page width:", result.error);
      return;
    }
    announcePageWidth(width);
    await loadSettings();
  };

  const importPdf = async () => {
    const path = await choosePdf();
    if (path !== null) setPdfPath(path);
  };

  const items: MenuItem[] = [
    { label: "Back to Dashboard", onSelect: () => navigate("/") },
    { separator: true },
    { label: "Project Settings", onSelect: () => setDialog("settings") },
    { label: "Metadata", disabled: openFile === null, onSelect: () => setDialog("metadata") },
    { separator: true },
    { label: "Import", submenu: [{ label: "PDF", onSelect: () => void importPdf() }] },
    {
      label: "Export",
      submenu: [
        { label: "Audio", onSelect: () => setDialog("export-audio") },
        { label: "PDF", onSelect: () => setDialog("export-pdf") },
        { label: "Files (.zip)", onSelect: () => setDialog("export-files") },
        ...(isStoryboardPath(location.pathname, projectId) ? [{ label: "Video", onSelect: () => AppEvents.emit("storyboard:export-video", undefined) }] : []),
      ],
    },
    { separator: true },
    { label: "ComfyUI Settings", description: "app-wide", onSelect: () => setDialog("comfyui") },
    { separator: true },
    {
      label: "Editor Page Width",
      submenu: PAGE_WIDTHS.map((entry) => ({
        label: entry.label,
        icon: entry.id === pageWidth ? "✓" : " ",
        ...(entry.width !== null ? { description: `${entry.width}px` } : {}),
        onSelect: () => void choosePageWidth(entry.id),
      })),
    },
  ];

  return (
    <div className="project-header">
      <button ref={button} type="button" className="project-header__menu" title="Project Settings" aria-haspopup="menu" onClick={() => setMenuOpen((open) => !open)}>
        ☰
      </button>
      <span className="project-header__name font-display">{name ?? projectId}</span>
      <Menu anchor={button} items={items} open={menuOpen} onClose={() => setMenuOpen(false)} />
      {dialog === "settings" && (
        <ProjectSettingsDialog
          projectId={projectId}
          onClose={() => setDialog(null)}
          onDeleted={() => {
            setDialog(null);
            navigate("/");
          }}
          onSaved={(saved) => {
            setSettings(saved);
            setPageWidth(saved.editor_page_width ?? "medium");
          }}
        />
      )}
      {dialog === "metadata" && openFile !== null && <MetadataDialog projectId={projectId} filePath={openFile.filePath} fileName={openFile.fileName} onClose={() => setDialog(null)} />}
      {dialog === "export-audio" && <ExportAudioDialog projectId={projectId} onClose={() => setDialog(null)} />}
      {dialog === "export-pdf" && <ExportPdfDialog projectId={projectId} projectName={name} onClose={() => setDialog(null)} />}
      {dialog === "export-files" && <ExportFilesDialog projectId={projectId} projectName={name} onClose={() => setDialog(null)} />}
      {dialog === "comfyui" && (
        <Suspense fallback={null}>
          <ComfyUiSettingsModal isOpen onClose={() => setDialog(null)} />
        </Suspense>
      )}
      {pdfPath !== null && <PdfImportDialog projectId={projectId} sourcePath={pdfPath} onClose={() => setPdfPath(null)} />}
    </div>
  );
}
