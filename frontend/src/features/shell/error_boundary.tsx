import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../../ui/button";
import { errorText } from "./error_sentences";

interface Props {
  scope: string;
  onReset?: () => void;
  children: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

/** Replaces a view that throws while rendering with a card that can retry or reload. */
export class ErrorBoundary extends Component<Props, State> {
  override state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`[${this.props.scope}]`, error, info.componentStack);
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="error-card" role="alert">
        <h2 className="font-display">Something went wrong in {this.props.scope}</h2>
        <details>
          <summary>Error details</summary>
          <pre className="font-mono">{errorText(this.state.error)}</pre>
        </details>
        <div className="dialog-actions">
          <Button
            variant="secondary"
            onClick={() => {
              this.props.onReset?.();
              this.setState({ error: null, failed: false });
            }}
          >
            Try again
          </Button>
          <Button onClick={() => window.location.reload()}>Reload app</Button>
        </div>
      </div>
    );
  }
}
