import { useEffect, useState } from "react";
import { Alert } from "../../ui/alert";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { Modal } from "../../ui/modal";
import { errorText } from "../shell/error_sentences";
import { useAuth } from "../account/use_auth";
import { DELETE_CONFIRMATION, requestAccountDeletion } from "./account_deletion";

export function DeleteAccountDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { logout } = useAuth();
  const [reason, setReason] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    setReason("");
    setConfirmation("");
    setError(null);
  }, [open]);

  const remove = async () => {
    setBusy(true);
    setError(null);
    try {
      await requestAccountDeletion(reason);
      onClose();
      await logout();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal open={open} onClose={onClose} title="Delete Account" size="sm" closeOnBackdrop={!busy} closeOnEscape={!busy}>
      <p className="settings-text">
        Your account will be scheduled for permanent deletion in <strong>30 days</strong>. Logging back in during that
        period cancels the deletion.
      </p>
      <p className="settings-text">
        After 30 days, all your data will be permanently removed. Local project files on this device are not affected.
      </p>
      <TextInput
        label="Reason for leaving (optional)"
        placeholder="Help us improve..."
        value={reason}
        disabled={busy}
        onChange={(event) => setReason(event.target.value)}
      />
      <TextInput
        label={`Type "${DELETE_CONFIRMATION}" to confirm`}
        placeholder={DELETE_CONFIRMATION}
        autoComplete="off"
        value={confirmation}
        disabled={busy}
        onChange={(event) => setConfirmation(event.target.value.toUpperCase())}
      />
      {error !== null && <Alert variant="error">{error}</Alert>}
      <div className="settings-actions">
        <Button variant="secondary" disabled={busy} onClick={onClose}>
          Cancel
        </Button>
        <Button variant="danger" loading={busy} disabled={confirmation !== DELETE_CONFIRMATION} onClick={() => void remove()}>
          Delete My Account
        </Button>
      </div>
    </Modal>
  );
}
