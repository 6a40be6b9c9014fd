import { useSyncExternalStore, type ReactNode } from "react";
import { Navigate } from "react-router-dom";
import { Session } from "../account/session_store";
import { Splash } from "./splash";

export function RequireSignedIn({ children }: { children: ReactNode }) {
  const session = useSyncExternalStore(Session.subscribe, Session.getSnapshot);
  if (session.isLoading) return <Splash />;
  if (!session.isAuthenticated) return <Navigate to="/login" replace />;
  return children;
}

export function GuestsOnly({ children }: { children: ReactNode }) {
  const session = useSyncExternalStore(Session.subscribe, Session.getSnapshot);
  if (session.isLoading) return <Splash />;
  if (session.isAuthenticated) return <Navigate to="/" replace />;
  return <div className="frame-guest">{children}</div>;
}
