// Names of the native events the shell sends beyond the typed ones.
/** Sent by the shell when the user asks to close the main window. */
export const CLOSE_REQUESTED_EVENT = "window:close-requested";
