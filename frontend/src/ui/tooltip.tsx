import { useEffect, useRef, useState, type ReactNode } from "react";
import "./ui.css";

/** Shows its text above the target after an optional delay (ms). */
export function Tooltip({ content, delay = 0, children }: { content: ReactNode; delay?: number; children: ReactNode }) {
  const [shown, setShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const show = () => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setShown(true), delay);
  };
  const hide = () => {
    clearTimeout(timer.current);
    setShown(false);
  };
  return (
    <span className="ui-tooltip" onMouseEnter={show} onMouseLeave={hide} onFocus={show} onBlur={hide}>
      {children}
      {shown && (
        <span className="ui-tooltip__bubble" role="tooltip">
          {content}
        </span>
      )}
    </span>
  );
}
