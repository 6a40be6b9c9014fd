import { useState } from "react";
import { useNavigate } from "react-router-dom";
import { Button } from "../../ui/button";
import { AccountCard, AccountError } from "./account_card";
import { EmailField, PasswordField, useAccountSubmit } from "./account_form";
import type { AccountUser } from "./account_user";
import { loginErrorLine, toAuthError } from "./auth_error";
import { DeletionDialog } from "./deletion_dialog";
import { ResetPasswordDialog } from "./reset_password_dialog";
import { useAuth } from "./use_auth";

export function LoginScreen() {
  const { login, completeLogin, signOutReason } = useAuth();
  const navigate = useNavigate();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [resetOpen, setResetOpen] = useState(false);
  const [pendingDeletion, setPendingDeletion] = useState<AccountUser | null>(null);
  // Why the user is here, until they try to sign in.
  const [reason, setReason] = useState(signOutReason);

  const { busy, error, submit } = useAccountSubmit({
    send: async () => {
      setReason(null);
      const user = await login(email, password);
      if (user.pending_deletion !== null) setPendingDeletion(user);
      else void navigate("/", { replace: true });
    },
    errorLine: (failure) => loginErrorLine(toAuthError(failure)),
  });

  return (
    <AccountCard title="Welcome Back" switchPrompt="Don't have an account?" switchLabel="Register" switchTo="/register">
      <form className="account-form" onSubmit={(event) => void submit(event)}>
        <AccountError message={error ?? reason} />
        <EmailField value={email} onChange={setEmail} />
        <PasswordField label="Password" placeholder="••••••••" autoComplete="current-password" value={password} onChange={setPassword} />
        <div className="account-form__aside">
          <button type="button" className="account-link" onClick={() => setResetOpen(true)}>
            Forgot Password?
          </button>
        </div>
        <Button type="submit" size="lg" loading={busy} className="account-form__submit">
          {busy ? "Logging in..." : "Login"}
        </Button>
      </form>
      <ResetPasswordDialog open={resetOpen} onClose={() => setResetOpen(false)} />
      <DeletionDialog
        user={pendingDeletion}
        onKept={() => {
          setPendingDeletion(null);
          completeLogin();
          void navigate("/", { replace: true });
        }}
        onSignedOut={() => setPendingDeletion(null)}
      />
    </AccountCard>
  );
}
