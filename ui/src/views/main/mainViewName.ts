export type MainViewName = "archive" | "settings";
