import { NavLink } from "react-router-dom";

export function HomeSidebar() {
  return (
    <nav className="frame-home-sidebar" aria-label="Main">
      <div className="frame-brand font-display">
        Tolvane<span className="frame-brand__dot">.</span>
      </div>
      <p className="frame-tagline">One story. Every format.</p>
      <NavLink to="/" end className={({ isActive }) => `frame-nav-link${isActive ? " frame-nav-link--active" : ""}`}>
        Dashboard
      </NavLink>
      <NavLink to="/settings" className={({ isActive }) => `frame-nav-link${isActive ? " frame-nav-link--active" : ""}`}>
        Settings
      </NavLink>
    </nav>
  );
}
