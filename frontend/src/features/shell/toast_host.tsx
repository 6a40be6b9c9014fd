import { useEffect, useState } from "react";
import { ToastService, type Toast } from "./toast_service";

/** Stacks toasts in the top-right corner in order of arrival. */
export function ToastHost() {
  const [toasts, setToasts] = useState<Toast[]>([]);
  useEffect(() => {
    const timers = new Map<string, ReturnType<typeof setTimeout>>();
    const offShow = ToastService.on("show", (toast) => {
      setToasts((current) => [...current, toast]);
      if (toast.duration > 0) timers.set(toast.id, setTimeout(() => ToastService.dismiss(toast.id), toast.duration));
    });
    const offDismiss = ToastService.on("dismiss", (id) => {
      clearTimeout(timers.get(id));
      timers.delete(id);
      setToasts((current) => current.filter((toast) => toast.id !== id));
    });
    return () => {
      offShow();
      offDismiss();
      for (const timer of timers.values()) clearTimeout(timer);
    };
  }, []);
  return (
    <div className="toast-host" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className="toast" role="status">
          <span>{toast.message}</span>
          <button type="button" aria-label="Dismiss" onClick={() => ToastService.dismiss(toast.id)}>
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
