import { useState } from "react";
import { Button } from "../../ui/button";
import { userMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { useAuth } from "./use_auth";

/** Signs out; the route guards then lead to the sign-in screen. A failure keeps the user and says why. */
export function LogoutButton() {
  const { logout } = useAuth();
  const [busy, setBusy] = useState(false);
  const signOut = async () => {
    setBusy(true);
    try {
      await logout();
    } catch (error) {
      ToastService.show(userMessage(error), 6000);
      setBusy(false);
    }
  };
  return (
    <Button variant="secondary" loading={busy} onClick={() => void signOut()}>
      Logout
    </Button>
  );
}
