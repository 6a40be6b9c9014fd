/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The maker's domain that the update banner's download page may live on. */
  readonly VITE_TOLVANE_MAKER_DOMAIN?: string;
  /** "true" wraps the command channel with the statistics collector. */
  readonly VITE_IPC_INSTRUMENTATION?: string;
}
