import { Spinner } from "../../ui/spinner";

/** Shown while the account state is loading. */
export function Splash() {
  return (
    <div className="frame-splash">
      <h1 className="font-display">Tolvane Studio</h1>
      <Spinner size="lg" />
    </div>
  );
}
