import { createRoot } from "react-dom/client";
import { App } from "./shell/App";
import "./index.css";
import "react-image-crop/dist/ReactCrop.css";

createRoot(document.getElementById("root")!).render(<App />);
