// The one account service of the page; it starts following the account events as soon
// as the interface loads.
import { AuthService } from "./auth_service";

export const Auth = new AuthService();
