import { useState, useSyncExternalStore } from "react";
import { Button } from "../../ui/button";
import { MAKER_DOMAIN } from "../shell/maker_domain";
import { bannerKey, bannerShown, downloadPercent, HINT_SENTENCES } from "./banner_state";
import { openExternalUrl } from "./open_external_url";
import { formatBytes } from "./update_policy";
import { updateService } from "./update_service";
import "./update_banner.css";

export function UpdateBanner() {
  const status = useSyncExternalStore(updateService.subscribe, updateService.getStatus);
  const [dismissed, setDismissed] = useState<string | null>(null);
  if (!bannerShown(status) || dismissed === bannerKey(status)) return null;
  const dismiss = () => setDismissed(bannerKey(status));

  return (
    <div className="update-banner" role="status" aria-live="polite">
      {status.kind === "available" && (
        <>
          <p className="update-banner__title">{`Update ${status.version} available`}</p>
          {status.notes !== null && <p className="update-banner__notes">{status.notes}</p>}
          {status.installable ? (
            <Button size="sm" onClick={() => void updateService.installIfAvailable()}>
              Install and restart
            </Button>
          ) : (
            <>
              {status.reason !== null && <p className="update-banner__text">{status.reason}</p>}
              {status.hint !== null && <p className="update-banner__text">{HINT_SENTENCES[status.hint]}</p>}
              <div className="update-banner__actions">
                {status.hint === "download" && status.downloadPage !== null && (
                  <Button
                    size="sm"
                    variant="secondary"
                    onClick={() => void openExternalUrl(status.downloadPage ?? "", { allowedHosts: [MAKER_DOMAIN, `*.${MAKER_DOMAIN}`] })}
                  >
                    Open download page
                  </Button>
                )}
                <Button size="sm" variant="ghost" onClick={dismiss}>
                  Dismiss
                </Button>
              </div>
            </>
          )}
        </>
      )}
      {status.kind === "downloading" && (
        <>
          <p className="update-banner__title">Downloading update</p>
          <div className="update-banner__bar">
            <div style={{ width: `${downloadPercent(status.downloaded, status.total)}%` }} />
          </div>
          <p className="update-banner__text font-mono">
            {`${formatBytes(status.downloaded)} / ${status.total === null ? "…" : formatBytes(status.total)}`}
          </p>
        </>
      )}
      {status.kind === "installing" && <p className="update-banner__title">Installing, the app will restart.</p>}
      {status.kind === "error" && (
        <>
          <p className="update-banner__text">{status.message}</p>
          <div className="update-banner__actions">
            <Button size="sm" variant="secondary" onClick={() => void updateService.check()}>
              Retry
            </Button>
            <Button size="sm" variant="ghost" onClick={dismiss}>
              Dismiss
            </Button>
          </div>
        </>
      )}
    </div>
  );
}
