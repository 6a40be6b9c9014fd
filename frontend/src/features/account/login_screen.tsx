import { useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { AccountCard, AccountError } from "./account_card";
import type { AccountUser } from "./account_user";
import { loginErrorLine, toAuthError } from "./auth_error";
import { DeletionDialog } from "./deletion_dialog";
import { ResetPasswordDialog } from "./reset_password_dialog";
import { useAuth } from "./use_auth";

export function LoginScreen() {
  const { login, completeLogin } = useAuth();
  const navigate = useNavigate();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [resetOpen, setResetOpen] = useState(false);
  const [pendingDeletion, setPendingDeletion] = useState<AccountUser | null>(null);

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    setError(null);
    setBusy(true);
    try {
      const user = await login(email, password);
      if (user.pending_deletion !== null) setPendingDeletion(user);
      else void navigate("/", { replace: true });
    } catch (failure) {
      setError(loginErrorLine(toAuthError(failure)));
    } finally {
      setBusy(false);
    }
  };

  return (
    <AccountCard title="Welcome Back" switchPrompt="Don't have an account?" switchLabel="Register" switchTo="/register">
      <form className="account-form" onSubmit={(event) => void submit(event)}>
        <AccountError message={error} />
        <TextInput
          label="Email"
          type="email"
          autoComplete="email"
          required
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
        <TextInput
          label="Password"
          type="password"
          placeholder="••••••••"
          autoComplete="current-password"
          required
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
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
