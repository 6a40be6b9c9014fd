// The maker's web site, a build setting: the update banner's download page and the
// account pages live there.
export const MAKER_DOMAIN: string = import.meta.env.VITE_TOLVANE_MAKER_DOMAIN ?? "tolvane.app";
