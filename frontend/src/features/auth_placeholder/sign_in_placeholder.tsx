// Holds the guest routes until the sign-in and registration screens exist.
export function SignInPlaceholder() {
  return (
    <main className="frame-guest-card" aria-label="Sign in">
      <h1 className="font-display">Tolvane Studio</h1>
      <p>Sign-in is not available in this build yet.</p>
    </main>
  );
}
