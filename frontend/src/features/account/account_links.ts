// Pages of the maker's web site the account screens open in the user's browser.
import { MAKER_DOMAIN } from "../shell/maker_domain";
import { openExternalUrl } from "../updates/open_external_url";

export const ACCOUNT_PAGES = {
  passwordReset: `https://${MAKER_DOMAIN}/account/reset-password`,
  eula: `https://${MAKER_DOMAIN}/legal/eula`,
  terms: `https://${MAKER_DOMAIN}/legal/terms`,
  privacy: `https://${MAKER_DOMAIN}/legal/privacy`,
} as const;

export type AccountPage = keyof typeof ACCOUNT_PAGES;

/** Resolves true when the page opened in the user's browser. */
export function openAccountPage(page: AccountPage): Promise<boolean> {
  return openExternalUrl(ACCOUNT_PAGES[page], { allowedHosts: [MAKER_DOMAIN] });
}
