import { useState } from "react";
import { useNavigate } from "react-router-dom";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { userMessage } from "../shell/error_sentences";
import { AccountCard, AccountError } from "./account_card";
import { AgreementField } from "./agreement_field";
import { EmailField, PasswordField, useAccountSubmit } from "./account_form";
import { canSubmitRegistration, registrationProblem, ruleLines } from "./password_rules";
import { useAuth } from "./use_auth";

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
        <AgreementField agreed={agreed} onChange={setAgreed} />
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
