// The dashboard at "/". Its content arrives with the project list.
export function HomeScreen() {
  return <main className="home-screen" aria-label="Dashboard" />;
}
