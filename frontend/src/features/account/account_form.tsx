// What both guest forms share: the email and password fields, and the submit that checks
// the form, shows it busy and turns a failure into the form's error line.
import { useState, type FormEvent } from "react";
import { TextInput } from "../../ui/field";

export function EmailField({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return <TextInput label="Email" type="email" autoComplete="email" required value={value} onChange={(event) => onChange(event.target.value)} />;
}

interface PasswordFieldProps {
  label: string;
  placeholder?: string;
  autoComplete: "current-password" | "new-password";
  value: string;
  onChange: (value: string) => void;
}

export function PasswordField({ label, placeholder, autoComplete, value, onChange }: PasswordFieldProps) {
  return <TextInput label={label} type="password" placeholder={placeholder} autoComplete={autoComplete} required value={value} onChange={(event) => onChange(event.target.value)} />;
}

interface AccountSubmit {
  /** The form's own problem, shown instead of sending; null when it may be sent. */
  check?: () => string | null;
  send: () => Promise<void>;
  errorLine: (failure: unknown) => string;
}

export function useAccountSubmit({ check = () => null, send, errorLine }: AccountSubmit) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const problem = check();
    setError(problem);
    if (problem !== null) return;
    setBusy(true);
    try {
      await send();
    } catch (failure) {
      setError(errorLine(failure));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, submit };
}
