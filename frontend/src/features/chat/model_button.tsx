// The chosen model's button under the chat input, opening the model menu; a dot marks sources off.
import { useRef, useState } from "react";
import type { LocalModelVariant } from "../../bindings/types";
import { Menu } from "../../ui/menu";
import { choiceButtonLabel } from "./model_choices";
import type { ChatInputModel } from "./use_chat_input";

export function ModelButton({ input, localModelVariant }: { input: ChatInputModel; localModelVariant: LocalModelVariant }) {
  const [menuOpen, setMenuOpen] = useState(false);
  const menuButton = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button ref={menuButton} type="button" className="chat-model-button" onClick={() => setMenuOpen(!menuOpen)}>
        {choiceButtonLabel(input.choice, localModelVariant)}
        {!input.sourcesOn && <span className="chat-model-button__dot" aria-hidden="true" />}
      </button>
      <Menu anchor={menuButton} items={input.menuItems} open={menuOpen} onClose={() => setMenuOpen(false)} />
    </>
  );
}
