// What the video workspace shows instead of a shot: checking for video support, video
// unavailable, a shot that is loading, unreadable or gone.
import { Button } from "../../../ui/button";

export interface ScreenProps {
  heading: string;
  text?: string;
  action: { label: string; run: () => void };
}

export function VideoScreen({ heading, text, action }: ScreenProps) {
  return (
    <div className="vid-screen">
      <p className="gen-section-heading">Video workspace</p>
      <h2>{heading}</h2>
      {text !== undefined && <p className="gen-hint">{text}</p>}
      <Button variant="secondary" onClick={action.run}>
        {action.label}
      </Button>
    </div>
  );
}
