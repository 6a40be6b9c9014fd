import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { openAccountPage } from "./account_links";

export function ResetPasswordDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  return (
    <Modal open={open} onClose={onClose} title="Reset Password" size="sm">
      <p className="account-dialog__text">
        This will open your browser to reset your password. You'll receive an email with instructions.
      </p>
      <div className="account-dialog__actions">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button
          onClick={() => {
            onClose();
            openAccountPage("passwordReset");
          }}
        >
          Continue
        </Button>
      </div>
    </Modal>
  );
}
