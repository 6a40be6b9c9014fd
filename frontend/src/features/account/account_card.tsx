import type { ReactNode } from "react";
import { Link } from "react-router-dom";
import "./account.css";

interface AccountCardProps {
  title: string;
  /** The line under the form that leads to the other guest screen. */
  switchPrompt: string;
  switchLabel: string;
  switchTo: string;
  children: ReactNode;
}

/** The card both guest screens sit in. */
export function AccountCard({ title, switchPrompt, switchLabel, switchTo, children }: AccountCardProps) {
  return (
    <div className="account-screen">
      <main className="account-card" aria-labelledby="account-card-title">
        <p className="account-card__brand font-display">Tolvane Studio</p>
        <h1 id="account-card-title" className="account-card__title font-display">
          {title}
        </h1>
        {children}
        <p className="account-card__switch">
          {switchPrompt}{" "}
          <Link className="account-link" to={switchTo}>
            {switchLabel}
          </Link>
        </p>
      </main>
    </div>
  );
}

/** The form's error line, above the fields. */
export function AccountError({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <p className="account-error" role="alert">
      {message}
    </p>
  );
}
