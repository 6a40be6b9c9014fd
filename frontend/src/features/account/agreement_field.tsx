import { useState, type MouseEvent } from "react";
import { ACCOUNT_PAGES, openAccountPage, type AccountPage } from "./account_links";

export const AGREEMENT_UNOPENED = "Your browser could not be opened. To read it, open this address in a browser:";

function AgreementLink({ page, children, onUnopened }: { page: AccountPage; children: string; onUnopened: (page: AccountPage) => void }) {
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    void openAccountPage(page).then((opened) => {
      if (!opened) onUnopened(page);
    });
  };
  return (
    <a className="account-link" href={ACCOUNT_PAGES[page]} target="_blank" rel="noreferrer" onClick={open}>
      {children}
    </a>
  );
}

/**
 * The registration's agreement box and its line of links; a page the browser could not
 * open is given as its address below, outside the label so that selecting it leaves the box be.
 */
export function AgreementField({ agreed, onChange }: { agreed: boolean; onChange: (agreed: boolean) => void }) {
  const [unopened, setUnopened] = useState<AccountPage | null>(null);
  return (
    <div className="account-form__group">
      <label className="account-agreement">
        <input type="checkbox" checked={agreed} required onChange={(event) => onChange(event.target.checked)} />
        <span>
          I agree to the <AgreementLink page="eula" onUnopened={setUnopened}>EULA</AgreementLink>,{" "}
          <AgreementLink page="terms" onUnopened={setUnopened}>Terms of Service</AgreementLink>, and{" "}
          <AgreementLink page="privacy" onUnopened={setUnopened}>Privacy Policy</AgreementLink>
        </span>
      </label>
      {unopened && (
        <p className="account-agreement__unopened" role="status">
          {AGREEMENT_UNOPENED} <span className="account-dialog__address">{ACCOUNT_PAGES[unopened]}</span>
        </p>
      )}
    </div>
  );
}
