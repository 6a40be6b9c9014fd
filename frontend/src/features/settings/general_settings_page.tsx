import { useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { getTelemetryConsent, setTelemetryConsent } from "../../bindings/commands";
import { appVersion } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import { Switch } from "../../ui/switch";
import { useAuth } from "../account/use_auth";
import { useTheme } from "../theme/theme_context";
import { HINT_SENTENCES } from "../updates/banner_state";
import { updateService } from "../updates/update_service";
import { DeleteAccountDialog } from "./delete_account_dialog";
import { SettingsCard as Card } from "./settings_card";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="settings-row">
      <span className="settings-row__label">{label}</span>
      <span className="settings-row__value">{children}</span>
    </div>
  );
}

/** A row with nothing to switch yet shows its switch disabled and says why (`unavailable`). */
function ToggleRow({ title, text, checked, change }: { title: string; text: string; checked: boolean; change: { onChange: (on: boolean) => void } | { unavailable: string } }) {
  const unavailable = "unavailable" in change ? change.unavailable : undefined;
  return (
    <div className="settings-toggle">
      <span>
        <span className="settings-toggle__title">{title}</span>
        <span className="settings-toggle__text">{text}</span>
        {unavailable !== undefined && <span className="settings-toggle__text">{unavailable}</span>}
      </span>
      <Switch name={title} checked={checked} onChange={"onChange" in change ? change.onChange : () => undefined} disabled={unavailable !== undefined} title={unavailable} />
    </div>
  );
}

function useConsent(): [boolean | null, boolean, (on: boolean) => void] {
  const [consent, setConsent] = useState<boolean | null>(null);
  const [changed, setChanged] = useState(false);
  useEffect(() => {
    let live = true;
    getTelemetryConsent()
      .then((value) => {
        if (live) setConsent(value.crash_reporting);
      })
      .catch((error: unknown) => {
        console.error("[telemetry] failed to read consent:", error);
        if (live) setConsent(true);
      });
    return () => {
      live = false;
    };
  }, []);
  const write = (on: boolean) => {
    void setTelemetryConsent({ crash_reporting: on })
      .catch((error: unknown) => ({ status: "error" as const, error: String(error) }))
      .then((answer) => {
        if (answer.status === "error") {
          console.error("[telemetry] failed to write consent:", answer.error);
          return;
        }
        setConsent(on);
        setChanged(true);
      });
  };
  return [consent, changed, write];
}

function useVersion(): string {
  const [version, setVersion] = useState("—");
  useEffect(() => {
    let live = true;
    appVersion()
      .then((value) => {
        if (live && typeof value === "string" && value !== "") setVersion(value);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);
  return version;
}

function UpdatesCard() {
  const version = useVersion();
  const status = useSyncExternalStore(updateService.subscribe, updateService.getStatus);
  const policy = useSyncExternalStore(updateService.subscribePolicy, updateService.getPolicy);
  useEffect(() => {
    void updateService.initialize();
  }, []);
  const busy = status.kind === "checking" || status.kind === "downloading" || status.kind === "installing";
  return (
    <Card title="App updates" description="Keep Tolvane up to date">
      <Row label="Version">{version}</Row>
      {policy.canCheck && (
        <div className="settings-updates">
          <Button variant="secondary" disabled={busy} onClick={() => void updateService.check()}>
            {status.kind === "checking" ? "Checking..." : "Check for updates"}
          </Button>
          {status.kind === "available" && status.installable && (
            <Button onClick={() => void updateService.installIfAvailable()}>{`Install ${status.version}`}</Button>
          )}
          {status.kind === "available" && !status.installable && (
            <div className="settings-text">
              <p>{`Version ${status.version} is available.`}</p>
              {status.reason !== null && <p>{status.reason}</p>}
              {status.hint !== null && <p>{HINT_SENTENCES[status.hint]}</p>}
            </div>
          )}
          {status.kind === "unavailable" && (
            <p className="settings-text">
              This build isn't set up for automatic updates. Install new versions through your package manager.
            </p>
          )}
          {status.kind === "up-to-date" && <p className="settings-text">You're on the latest version.</p>}
          {status.kind === "error" && <p className="settings-text">{status.message}</p>}
        </div>
      )}
      {policy.resolved && !policy.canCheck && (
        <p className="settings-text">Automatic updates aren't available for this install. Install new versions manually.</p>
      )}
    </Card>
  );
}

export function GeneralSettingsPage() {
  const { user, logout } = useAuth();
  const { isDarkMode, toggleDarkMode } = useTheme();
  const [consent, consentChanged, writeConsent] = useConsent();
  const [deleting, setDeleting] = useState(false);

  return (
    <div className="settings-page">
      <Card title="User Profile">
        <Row label="Name">{user?.name ?? ""}</Row>
        <Row label="Email">{user?.email ?? ""}</Row>
        <Row label="User ID">
          <code>{user?.id ?? ""}</code>
        </Row>
      </Card>
      <Card title="App Settings" description="Customize your experience">
        <ToggleRow title="Dark Mode" text="Use dark theme" checked={isDarkMode} change={{ onChange: toggleDarkMode }} />
        <ToggleRow title="Notifications" text="Receive email notifications" checked={false} change={{ unavailable: "Email notifications are not available yet." }} />
      </Card>
      {consent !== null && (
        <Card title="Privacy" description="Control what diagnostic data leaves your device">
          <ToggleRow
            title="Crash Reporting"
            text="Send anonymized error reports to help us fix bugs. No project content is ever sent."
            checked={consent}
            change={{ onChange: writeConsent }}
          />
          {consentChanged && <p className="settings-text settings-note">Changes take effect after restarting the app.</p>}
        </Card>
      )}
      <UpdatesCard />
      <Card title="Account Actions" description="Manage your account">
        <div className="settings-actions settings-actions--start">
          <Button variant="danger" onClick={() => setDeleting(true)}>
            Delete Account
          </Button>
          <Button variant="secondary" onClick={() => void logout()}>
            Logout
          </Button>
        </div>
      </Card>
      <DeleteAccountDialog open={deleting} onClose={() => setDeleting(false)} />
    </div>
  );
}
