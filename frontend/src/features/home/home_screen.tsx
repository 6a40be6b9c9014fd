// The dashboard at "/": greeting, model set-up, the latest project, today's writing,
// the model backends and every project.
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import type { Project } from "../../bindings/types";
import { useAgentChanges } from "../../ipc/agent_changes";
import { Alert } from "../../ui/alert";
import { useAuth } from "../account/use_auth";
import { ModelsSetupBanner } from "./models_setup_banner";
import { ModelsStatusCard } from "./models_status_card";
import { FeaturedCard, ProjectCard, StartNewCard, typeName } from "./project_cards";
import { firstName, greeting, loadProjects, projectCountLabel, projectTypes } from "./project_list";
import { WritingStatsCard } from "./writing_stats_card";
import "./home.css";

const ProjectWizard = lazy(() => import("../wizard/project_wizard").then((m) => ({ default: m.ProjectWizard })));

/** Cards rendered at first, and added each time the end of the grid comes near. */
export const CARD_BATCH = 24;
const NEAR_END = "600px";

function useProgressiveCount(total: number): [number, (node: HTMLElement | null) => void] {
  const [shown, setShown] = useState(CARD_BATCH);
  const observer = useRef<IntersectionObserver | null>(null);
  const marker = useCallback(
    (node: HTMLElement | null) => {
      observer.current?.disconnect();
      observer.current = null;
      if (node === null || shown >= total) return;
      observer.current = new IntersectionObserver(
        (entries) => {
          if (entries.some((entry) => entry.isIntersecting)) setShown((count) => count + CARD_BATCH);
        },
        { rootMargin: NEAR_END },
      );
      observer.current.observe(node);
    },
    [shown, total],
  );
  return [Math.min(shown, total), marker];
}

/** True from the frame after `ready` first became true. */
function useAfterPaint(ready: boolean): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    if (!ready || painted) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted(true), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [ready, painted]);
  return painted;
}

export function HomeScreen() {
  const { user } = useAuth();
  const [projects, setProjects] = useState<Project[] | null>(null);
  // Why no project can be listed or made, while the data folder cannot be used.
  const [unusable, setUnusable] = useState<string | null>(null);
  const [wizardOpen, setWizardOpen] = useState(false);
  useSyncExternalStore(projectTypes.subscribe, projectTypes.getVersion);

  const reload = useCallback(async () => {
    const list = await loadProjects();
    if (list !== null && !Array.isArray(list)) {
      setUnusable(list.unusable);
      setProjects([]);
      return;
    }
    setUnusable(null);
    setProjects((current) => list ?? current ?? []);
  }, []);

  // A layout effect, so the list is asked for before the cards' own reads: the native
  // side answers in order, and the writing statistics take longest.
  useLayoutEffect(() => {
    void reload();
  }, [reload]);

  // An agent creates, renames and deletes projects too.
  useAgentChanges({ projectId: null, domains: ["project"] }, "HomeScreen", () => void reload());

  // The native side answers on the window's own thread: the types (one read per project)
  // and the writing statistics are asked for only once the list is on screen, so that
  // they never hold up its first paint.
  const painted = useAfterPaint(projects !== null);
  useEffect(() => {
    if (painted && projects !== null) void projectTypes.fill(projects);
  }, [painted, projects]);

  const rest = projects?.slice(1) ?? [];
  const [shown, marker] = useProgressiveCount(rest.length);
  const now = new Date();
  const featured = projects?.[0] ?? null;
  const openWizard = () => setWizardOpen(true);

  return (
    <main className="home-screen" aria-label="Dashboard">
      <header className="home-hello">
        <h1 className="home-hello__title font-display">
          {`${greeting(now)}, `}
          <em>{firstName(user?.name)}</em>.
        </h1>
        <p className="home-hello__sub">Start a new project or pick up where you left off.</p>
      </header>

      <ModelsSetupBanner />

      <div className="home-top">
        <section className="home-recent" aria-label="Recent collections">
          <div className="home-section-head">
            <h2 className="home-section-head__title">Recent collections</h2>
            {featured !== null && (
              <span className="home-meta">{`Last opened · ${typeName(projectTypes.get(featured.id))}`}</span>
            )}
          </div>
          {projects === null && <div className="home-placeholder home-placeholder--large" />}
          {projects !== null && featured !== null && (
            <FeaturedCard project={featured} type={projectTypes.get(featured.id)} now={now} />
          )}
          {projects !== null && featured === null && unusable !== null && <Alert variant="error">{unusable}</Alert>}
          {projects !== null && featured === null && unusable === null && (
            <button type="button" className="home-first" onClick={openWizard}>
              <span className="home-first__title font-display">Create your first project</span>
              <span className="home-meta">Bring your next creative idea to life.</span>
            </button>
          )}
        </section>
        <div className="home-side">
          <WritingStatsCard load={painted} />
          <ModelsStatusCard />
        </div>
      </div>

      <section className="home-all" aria-label="All projects">
        <div className="home-section-head">
          <h2 className="home-section-head__title">All projects</h2>
          <span className="home-meta">{projectCountLabel(projects?.length ?? 0)}</span>
        </div>
        <div className="home-grid" data-testid="project-grid">
          {projects === null ? (
            [0, 1, 2].map((key) => <div key={key} className="home-placeholder" />)
          ) : (
            <>
              {unusable === null && <StartNewCard onOpen={openWizard} />}
              {rest.slice(0, shown).map((project) => (
                <ProjectCard key={project.id} project={project} type={projectTypes.get(project.id)} now={now} />
              ))}
            </>
          )}
        </div>
        {shown < rest.length && <div ref={marker} className="home-grid__more" aria-hidden="true" />}
      </section>

      {wizardOpen && user !== null && (
        <Suspense fallback={null}>
          <ProjectWizard
            userId={user.id}
            onClose={() => {
              setWizardOpen(false);
              void reload();
            }}
          />
        </Suspense>
      )}
    </main>
  );
}
