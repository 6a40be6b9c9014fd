import { useSyncExternalStore } from "react";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { ConfirmService } from "./confirm_service";

/** Shows the first queued confirmation; the next one follows when it settles. */
export function ConfirmHost() {
  const request = useSyncExternalStore(ConfirmService.subscribe, ConfirmService.current);
  if (request === null) return null;
  return (
    <Modal
      key={request.id}
      open
      title={request.title}
      size="sm"
      closeOnBackdrop={!request.preventClose}
      closeOnEscape={!request.preventClose}
      onClose={() => ConfirmService.dismiss(request.id)}
    >
      <div className="confirm-message">{request.message}</div>
      <div className="dialog-actions">
        {request.actions.map((action) => (
          <Button key={action.id} variant={action.variant} onClick={() => ConfirmService.respond(request.id, action.id)}>
            {action.label}
          </Button>
        ))}
      </div>
    </Modal>
  );
}
