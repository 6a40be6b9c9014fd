import type { ReactNode } from "react";

/** A card of a settings page: a title, an optional description, its content. */
export function SettingsCard({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <section className="settings-card" aria-label={title}>
      <h2 className="settings-card__title">{title}</h2>
      {description !== undefined && <p className="settings-card__description">{description}</p>}
      {children}
    </section>
  );
}
