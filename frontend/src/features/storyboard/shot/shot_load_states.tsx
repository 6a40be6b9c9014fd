// What the shot workspace shows instead of a shot: while it loads, when reading it failed, and
// when it is gone.
import { SHOT_UNREADABLE } from "../shots_service";

export function ShotLoadState({ status, back }: { status: "loading" | "unreadable" | "missing"; back: () => void }) {
  if (status === "loading") {
    return (
      <div className="shot-workspace shot-workspace--state">
        <p>Loading shot…</p>
        <BackToShots back={back} />
      </div>
    );
  }
  const [heading, sentence] = status === "unreadable" ? ["Shot could not be read", SHOT_UNREADABLE] : ["Shot not found", "It may have been deleted, or the link is stale."];
  return (
    <div className="shot-workspace shot-workspace--state">
      <h2>Shot workspace</h2>
      <h3>{heading}</h3>
      <p>{sentence}</p>
      <BackToShots back={back} />
    </div>
  );
}

function BackToShots({ back }: { back: () => void }) {
  return (
    <button type="button" className="gen-link-button" onClick={back}>
      Back to Shots
    </button>
  );
}
