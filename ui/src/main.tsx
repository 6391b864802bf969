import "./styles/index.css";
import "./stores";
import { render } from "preact";
import { markPlatform } from "./startup/platform";
import { RootView } from "./views/RootView";

markPlatform(navigator.userAgent, document.documentElement);
render(<RootView />, document.getElementById("root")!);
