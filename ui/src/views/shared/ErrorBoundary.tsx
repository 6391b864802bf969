import { Component, type ComponentChildren } from "preact";

interface Props {
  // What the user sees in place of the part that failed, e.g. "Die Details".
  what: string;
  // Which record the part shows: a list row that goes on to show another record forgets that the
  // last one failed.
  subject?: unknown;
  children: ComponentChildren;
}

interface State {
  failed: boolean;
  subject?: unknown;
}

// Keeps a render error inside the part that caused it, so a bad record never blanks the window.
export class ErrorBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.subject === state.subject ? null : { failed: false, subject: props.subject };
  }

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error("Render error", error);
  }

  render() {
    if (this.state.failed)
      return <div class="render-error">{`${this.props.what} konnten nicht angezeigt werden.`}</div>;
    return this.props.children;
  }
}
