import { lazy, Suspense, type ReactNode } from "react";
import { Navigate, Outlet, Route, Routes } from "react-router-dom";
import { EditorModeProvider } from "./features/frame/editor_mode_context";
import { GuestsOnly, RequireSignedIn } from "./features/frame/route_guards";
import { SignedInFrame } from "./features/frame/signed_in_frame";
import { PROJECT_SLOTS } from "./features/project/project_sidebar";
import { QuitDialog } from "./features/quit/quit_dialog";
import { ConfirmHost } from "./features/shell/confirm_host";
import { ErrorBoundary } from "./features/shell/error_boundary";
import { ToastHost } from "./features/shell/toast_host";
import { Spinner } from "./ui/spinner";
import "./features/frame/frame.css";

const HomeScreen = lazy(() => import("./features/home/home_screen").then((m) => ({ default: m.HomeScreen })));
const LoginScreen = lazy(() => import("./features/account/login_screen").then((m) => ({ default: m.LoginScreen })));
const SettingsScreen = lazy(() => import("./features/settings/settings_screen").then((m) => ({ default: m.SettingsScreen })));
const RegisterScreen = lazy(() => import("./features/account/register_screen").then((m) => ({ default: m.RegisterScreen })));
const FileView = lazy(() => import("./features/files/file_view").then((m) => ({ default: m.FileView })));
const ProjectSettingsScreen = lazy(() => import("./features/project/project_settings_screen").then((m) => ({ default: m.ProjectSettingsScreen })));

function View({ scope, children }: { scope: string; children: ReactNode }) {
  return (
    <ErrorBoundary scope={scope}>
      <Suspense
        fallback={
          <div className="frame-centred">
            <Spinner />
          </div>
        }
      >
        {children}
      </Suspense>
    </ErrorBoundary>
  );
}

function SignedInLayout() {
  return (
    <RequireSignedIn>
      <EditorModeProvider>
        <SignedInFrame slots={PROJECT_SLOTS}>
          <Outlet />
        </SignedInFrame>
      </EditorModeProvider>
    </RequireSignedIn>
  );
}

export function App() {
  return (
    <>
      <Routes>
        <Route
          path="/login"
          element={
            <GuestsOnly>
              <View scope="auth">
                <LoginScreen />
              </View>
            </GuestsOnly>
          }
        />
        <Route
          path="/register"
          element={
            <GuestsOnly>
              <View scope="auth">
                <RegisterScreen />
              </View>
            </GuestsOnly>
          }
        />
        <Route element={<SignedInLayout />}>
          <Route
            path="/"
            element={
              <View scope="home">
                <HomeScreen />
              </View>
            }
          />
          <Route
            path="/settings"
            element={
              <View scope="settings">
                <SettingsScreen />
              </View>
            }
          />
          <Route
            path="/project/:id/settings"
            element={
              <View scope="project-settings">
                <ProjectSettingsScreen />
              </View>
            }
          />
          <Route
            path="/project/:id/*"
            element={
              <View scope="project">
                <FileView />
              </View>
            }
          />
        </Route>
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
      <ToastHost />
      <ConfirmHost />
      <QuitDialog />
    </>
  );
}
