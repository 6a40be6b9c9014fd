// The chat's message field: it grows with its text up to a cap, and Enter sends (Shift+Enter
// breaks the line).
import { useEffect, useRef, type KeyboardEvent } from "react";
import type { ChatInputModel } from "./use_chat_input";

const MAX_BOX_HEIGHT = 160;

export function MessageBox({ input }: { input: ChatInputModel }) {
  const box = useRef<HTMLTextAreaElement>(null);
  const { text } = input;

  useEffect(() => {
    const element = box.current;
    if (element === null) return;
    element.style.height = "auto";
    element.style.height = `${Math.min(element.scrollHeight, MAX_BOX_HEIGHT)}px`;
  }, [text]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void input.send();
    }
  };

  return (
    <textarea
      ref={box}
      className="chat-input__box"
      rows={1}
      placeholder="Ask about your project..."
      value={text}
      onChange={(event) => input.setText(event.target.value)}
      onKeyDown={onKeyDown}
      onFocus={input.onFocus}
    />
  );
}
