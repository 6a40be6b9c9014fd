/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The maker's web site: the update banner's download pages and the account pages. */
  readonly VITE_TOLVANE_MAKER_DOMAIN?: string;
  /** "true" wraps the command channel with the statistics collector. */
  readonly VITE_IPC_INSTRUMENTATION?: string;
}
