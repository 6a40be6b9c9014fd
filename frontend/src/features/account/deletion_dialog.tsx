import { useRef, useState } from "react";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { userMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { AccountError } from "./account_card";
import type { AccountUser } from "./account_user";
import { cancelDeletion } from "./cancel_deletion";
import { deletionNotice } from "./deletion_notice";
import { useAuth } from "./use_auth";

interface DeletionDialogProps {
  /** The signed-in account whose deletion is pending; null keeps the dialog closed. */
  user: AccountUser | null;
  onKept: () => void;
  onSignedOut: () => void;
}

export function DeletionDialog({ user, onKept, onSignedOut }: DeletionDialogProps) {
  const { logout } = useAuth();
  const [busy, setBusy] = useState<"keep" | "leave" | null>(null);
  const [error, setError] = useState<string | null>(null);
  const keepButton = useRef<HTMLButtonElement>(null);

  const keep = async () => {
    setBusy("keep");
    setError(null);
    try {
      await cancelDeletion();
      ToastService.show("Account restored.", 6000);
      onKept();
    } catch (failure) {
      setError(userMessage(failure));
    } finally {
      setBusy(null);
    }
  };

  // Closing the dialog any other way also continues the deletion, so no account stays
  // half signed in behind the sign-in screen.
  const leave = async () => {
    setBusy("leave");
    setError(null);
    try {
      await logout();
      onSignedOut();
    } catch (failure) {
      setError(userMessage(failure));
    } finally {
      setBusy(null);
    }
  };

  return (
    <Modal
      open={user !== null}
      onClose={() => void leave()}
      title="Account Scheduled for Deletion"
      closeOnBackdrop={false}
      closeOnEscape={busy === null}
      initialFocus={keepButton}
    >
      <p className="account-dialog__text">
        {deletionNotice(user?.pending_deletion ?? null, (date) => date.toLocaleDateString())}
      </p>
      <p className="account-dialog__text">
        Choose <strong>Keep My Account</strong> to cancel the deletion and restore access.
      </p>
      <AccountError message={error} />
      <div className="account-dialog__actions">
        <Button variant="secondary" onClick={() => void leave()} loading={busy === "leave"} disabled={busy === "keep"}>
          Continue Deletion
        </Button>
        <Button ref={keepButton} onClick={() => void keep()} loading={busy === "keep"} disabled={busy === "leave"}>
          Keep My Account
        </Button>
      </div>
    </Modal>
  );
}
