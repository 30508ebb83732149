import { createRoot } from "react-dom/client";
import { App } from "./shell/App";
import "./index.css";

createRoot(document.getElementById("root")!).render(<App />);
