// A command whose subsystem is not built answers with this text; views leave out what
// depends on it instead of showing a control that cannot work.
export function isUnavailable(error: string): boolean {
  return /^command `[a-z0-9_]+` is not available yet: /.test(error);
}
