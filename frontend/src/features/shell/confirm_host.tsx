import { useRef, useState, useSyncExternalStore } from "react";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { Modal } from "../../ui/modal";
import { ConfirmService, type ConfirmRequest } from "./confirm_service";

/** Shows the first queued confirmation; the next one follows when it settles. */
export function ConfirmHost() {
  const request = useSyncExternalStore(ConfirmService.subscribe, ConfirmService.current);
  if (request === null) return null;
  return <ConfirmDialog key={request.id} request={request} />;
}

/** One request: its message, or for a question its text field, focused, where Enter answers "confirm". */
function ConfirmDialog({ request }: { request: ConfirmRequest }) {
  const [text, setText] = useState(request.field?.value ?? "");
  const field = useRef<HTMLInputElement>(null);
  return (
    <Modal
      open
      initialFocus={field}
      title={request.title}
      size="sm"
      closeOnBackdrop={!request.preventClose}
      closeOnEscape={!request.preventClose}
      onClose={() => ConfirmService.dismiss(request.id)}
    >
      {request.field === null ? (
        <div className="confirm-message">{request.message}</div>
      ) : (
        <TextInput
          ref={field}
          label={request.field.label}
          value={text}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            // Focus goes back to where it was as the dialog closes: the key must not act there too.
            event.preventDefault();
            ConfirmService.respond(request.id, "confirm", text);
          }}
        />
      )}
      <div className="dialog-actions">
        {request.actions.map((action) => (
          <Button key={action.id} variant={action.variant} onClick={() => ConfirmService.respond(request.id, action.id, text)}>
            {action.label}
          </Button>
        ))}
      </div>
    </Modal>
  );
}
