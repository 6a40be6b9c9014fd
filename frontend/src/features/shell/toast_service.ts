// The interface-wide toast queue; the toast host in the frame renders it.
import { EventEmitter } from "../../ipc/event_emitter";

export interface Toast {
  id: string;
  message: string;
  duration: number;
}

interface ToastEvents {
  show: Toast;
  dismiss: string;
}

class ToastServiceImpl {
  readonly #events = new EventEmitter<ToastEvents>("ToastService");

  show(message: string, duration = 4000): string {
    const id = crypto.randomUUID();
    this.#events.emit("show", { id, message, duration });
    return id;
  }

  dismiss(id: string): void {
    this.#events.emit("dismiss", id);
  }

  on<K extends keyof ToastEvents>(event: K, handler: (payload: ToastEvents[K]) => void): () => void {
    return this.#events.on(event, handler);
  }
}

export const ToastService = new ToastServiceImpl();
