// The @handle of a file: shown, changed when the field is left, removed or cleared.
import { useEffect, useState } from "react";
import { deleteFileHandle, getFileHandle, saveFileHandle, validateHandleUnique } from "../../bindings/commands";
import { Button } from "../../ui/button";
import { Spinner } from "../../ui/spinner";
import { ConfirmService } from "../shell/confirm_service";
import { handleChangeQuestion, handleRuleError } from "./metadata_rules";

type Verdict = "good" | "bad" | null;

export function HandleEditor({ projectId, filePath, onChanged }: { projectId: string; filePath: string; onChanged: () => void }) {
  const [saved, setSaved] = useState<string | null>(null);
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [verdict, setVerdict] = useState<Verdict>(null);

  useEffect(() => {
    let live = true;
    setBusy(true);
    getFileHandle(projectId, filePath)
      .then((result) => {
        if (!live) return;
        if (result.status === "error") setError("Failed to load handle");
        else {
          setSaved(result.data);
          setText(result.data ?? "");
          setVerdict(result.data !== null ? "good" : null);
        }
      })
      .catch(() => live && setError("Failed to load handle"))
      .finally(() => live && setBusy(false));
    return () => {
      live = false;
    };
  }, [projectId, filePath]);

  const fail = (message: string) => {
    setError(message);
    setVerdict("bad");
  };

  const remove = async (failure: string) => {
    const result = await deleteFileHandle(projectId, filePath).catch(() => null);
    if (result === null || result.status === "error") {
      fail(failure);
      return;
    }
    setSaved(null);
    setText("");
    setVerdict(null);
    onChanged();
  };

  const commit = async () => {
    const typed = text.trim();
    if (typed === (saved ?? "")) return;
    const question = handleChangeQuestion(saved, typed);
    if (question !== null && !(await ConfirmService.confirm({ title: "Handle", message: question, confirmLabel: "OK" }))) {
      setText(saved ?? "");
      return;
    }
    if (typed === "") {
      await remove("Failed to delete handle");
      return;
    }
    const ruleError = handleRuleError(typed);
    if (ruleError !== null) {
      fail(ruleError);
      return;
    }
    setBusy(true);
    try {
      const unique = await validateHandleUnique(projectId, typed, filePath);
      if (unique.status === "error") return fail("Failed to validate handle");
      if (!unique.data) return fail(`Handle "${typed}" is already used by another file`);
      const result = await saveFileHandle(projectId, filePath, typed);
      if (result.status === "error") return fail(result.error || "Failed to save handle");
      setSaved(typed);
      setText(typed);
      setVerdict("good");
      onChanged();
    } catch {
      fail("Failed to save handle");
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="project-handle">
      <label className="ui-field__label" htmlFor="file-handle">
        Handle
      </label>
      <div className="project-row">
        <span className="project-muted">@</span>
        <input
          id="file-handle"
          className="ui-control"
          value={text}
          placeholder="e.g., main-character, magic_sword"
          onChange={(event) => {
            setText(event.target.value);
            setError(null);
            setVerdict(null);
          }}
          onBlur={() => void commit()}
        />
        <span className="project-handle__verdict" aria-hidden>
          {busy ? <Spinner size="sm" /> : verdict === "good" ? "✓" : verdict === "bad" ? "✗" : ""}
        </span>
        {saved !== null && (
          <Button size="sm" variant="ghost" onClick={() => void remove("Failed to clear handle")}>
            Clear
          </Button>
        )}
      </div>
      <p className={error !== null ? "files-dialog__error" : "project-muted"} role={error !== null ? "alert" : undefined}>
        {error ?? "Unique identifier for this file (letters, numbers, hyphens, underscores)"}
      </p>
    </div>
  );
}
