import { useState } from "react";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { ACCOUNT_PAGES, openAccountPage } from "./account_links";

export const BROWSER_UNAVAILABLE = "Your browser could not be opened. To reset your password, open this address in a browser:";

export function ResetPasswordDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  // Where no browser can be opened, the dialog stays and gives the address instead.
  const [unopened, setUnopened] = useState(false);
  const close = () => {
    setUnopened(false);
    onClose();
  };

  if (unopened) {
    return (
      <Modal open={open} onClose={close} title="Reset Password" size="sm">
        <p className="account-dialog__text">{BROWSER_UNAVAILABLE}</p>
        <p className="account-dialog__text account-dialog__address">{ACCOUNT_PAGES.passwordReset}</p>
        <div className="account-dialog__actions">
          <Button onClick={close}>Close</Button>
        </div>
      </Modal>
    );
  }
  return (
    <Modal open={open} onClose={close} title="Reset Password" size="sm">
      <p className="account-dialog__text">
        This will open your browser to reset your password. You'll receive an email with instructions.
      </p>
      <div className="account-dialog__actions">
        <Button variant="secondary" onClick={close}>
          Cancel
        </Button>
        <Button
          onClick={() => {
            void openAccountPage("passwordReset").then((opened) => {
              if (opened) close();
              else setUnopened(true);
            });
          }}
        >
          Continue
        </Button>
      </div>
    </Modal>
  );
}
