import { useState, type MouseEvent } from "react";
import { useNavigate } from "react-router-dom";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { userMessage } from "../shell/error_sentences";
import { ACCOUNT_PAGES, openAccountPage, type AccountPage } from "./account_links";
import { AccountCard, AccountError } from "./account_card";
import { EmailField, PasswordField, useAccountSubmit } from "./account_form";
import { canSubmitRegistration, registrationProblem, ruleLines } from "./password_rules";
import { useAuth } from "./use_auth";

function AgreementLink({ page, children }: { page: AccountPage; children: string }) {
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    void openAccountPage(page);
  };
  return (
    <a className="account-link" href={ACCOUNT_PAGES[page]} target="_blank" rel="noreferrer" onClick={open}>
      {children}
    </a>
  );
}

export function RegisterScreen() {
  const { register } = useAuth();
  const navigate = useNavigate();
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [agreed, setAgreed] = useState(false);
  const { busy, error, submit } = useAccountSubmit({
    check: () => registrationProblem(password, confirmation),
    send: async () => {
      await register(email, password, name);
      void navigate("/", { replace: true });
    },
    errorLine: userMessage,
  });

  return (
    <AccountCard title="Create Account" switchPrompt="Already have an account?" switchLabel="Login" switchTo="/login">
      <form className="account-form" onSubmit={(event) => void submit(event)}>
        <AccountError message={error} />
        <TextInput label="Name" autoComplete="name" required value={name} onChange={(event) => setName(event.target.value)} />
        <EmailField value={email} onChange={setEmail} />
        <div className="account-form__group">
          <PasswordField label="Password" autoComplete="new-password" value={password} onChange={setPassword} />
          <ul className="account-rules" aria-label="Password requirements">
            {ruleLines(password).map((line) => (
              <li key={line.text} className={`account-rules__item account-rules__item--${line.state}`}>
                {line.text}
              </li>
            ))}
          </ul>
        </div>
        <PasswordField label="Confirm Password" autoComplete="new-password" value={confirmation} onChange={setConfirmation} />
        <label className="account-agreement">
          <input type="checkbox" checked={agreed} required onChange={(event) => setAgreed(event.target.checked)} />
          <span>
            I agree to the <AgreementLink page="eula">EULA</AgreementLink>,{" "}
            <AgreementLink page="terms">Terms of Service</AgreementLink>, and{" "}
            <AgreementLink page="privacy">Privacy Policy</AgreementLink>
          </span>
        </label>
        <Button
          type="submit"
          size="lg"
          loading={busy}
          disabled={!canSubmitRegistration(agreed, password)}
          className="account-form__submit"
        >
          {busy ? "Registering..." : "Register"}
        </Button>
      </form>
    </AccountCard>
  );
}
