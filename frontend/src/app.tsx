import { Navigate, Route, Routes } from "react-router-dom";
import { HomeScreen } from "./features/home/home_screen";

export function App() {
  return (
    <>
      <h1>Tolvane Studio</h1>
      <Routes>
        <Route path="/" element={<HomeScreen />} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
    </>
  );
}
