import type { ReactNode } from "react";
import { Navigate } from "react-router-dom";
import { useAuth } from "../account/use_auth";
import { Splash } from "./splash";

export function RequireSignedIn({ children }: { children: ReactNode }) {
  const { isLoading, isAuthenticated } = useAuth();
  if (isLoading) return <Splash />;
  if (!isAuthenticated) return <Navigate to="/login" replace />;
  return children;
}

export function GuestsOnly({ children }: { children: ReactNode }) {
  const { isLoading, isAuthenticated } = useAuth();
  if (isLoading) return <Splash />;
  if (isAuthenticated) return <Navigate to="/" replace />;
  return <div className="frame-guest">{children}</div>;
}
