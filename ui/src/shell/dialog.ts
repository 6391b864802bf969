import { invoke } from "./ipc";

export type MessageButtons = "Ok" | "OkCancel" | "YesNo" | { OkCancelCustom: [string, string] };

export interface MessageOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  buttons?: MessageButtons;
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  canCreateDirectories?: boolean;
}

// Answers the label of the button that closed the dialog ("Ok", or a custom label).
export function showMessage(message: string, options: MessageOptions = {}): Promise<string> {
  return invoke<string>("plugin:dialog|message", { message, ...options });
}

// Answers the chosen path, or null when the user cancels.
export function openFileDialog(options: OpenDialogOptions): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|open", { options });
}
