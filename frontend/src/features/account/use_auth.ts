import { useSyncExternalStore } from "react";
import { Auth } from "./auth";
import type { AuthService, AuthSnapshot } from "./auth_service";

export interface AuthHook extends AuthSnapshot {
  login: AuthService["login"];
  completeLogin: AuthService["completeLogin"];
  register: AuthService["register"];
  logout: AuthService["logout"];
  signOutReason: string | null;
}

/** The account as views see it: the values at mount, then after each sign-in, sign-out and loading event. */
export function useAuth(service: AuthService = Auth): AuthHook {
  const snapshot = useSyncExternalStore(service.subscribe, service.getSnapshot, service.getSnapshot);
  return {
    ...snapshot,
    login: service.login,
    completeLogin: service.completeLogin,
    register: service.register,
    logout: service.logout,
    signOutReason: service.getSignOutReason(),
  };
}
