import { render, type ComponentChild } from "preact";
import { act } from "preact/test-utils";
import { afterEach } from "vitest";

let container: HTMLElement | undefined;

afterEach(() => {
  if (container) render(null, container);
  container?.remove();
  container = undefined;
});

// Renders into the document, effects included; the tree is taken down after each test.
export async function mount(tree: ComponentChild): Promise<HTMLElement> {
  container = document.createElement("div");
  document.body.append(container);
  const target = container;
  await act(() => render(tree, target));
  return target;
}

export async function unmount(): Promise<void> {
  const target = container;
  if (target) await act(() => render(null, target));
}

// Lets pending promise chains (IPC answers, store writes) run and the views redraw.
export async function settle(): Promise<void> {
  await act(async () => {
    for (let round = 0; round < 10; round++) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

export function find<E extends Element = HTMLElement>(root: ParentNode, selector: string): E {
  const element = root.querySelector<E>(selector);
  if (!element) throw new Error(`nothing matches ${selector}`);
  return element;
}

export async function click(element: Element): Promise<void> {
  await act(() => void (element as HTMLElement).click());
}

// Sets a field as typing does and raises the event that the view listens to.
export async function enter(
  field: HTMLInputElement | HTMLSelectElement,
  value: string,
  type = "input",
): Promise<void> {
  await act(() => {
    field.value = value;
    field.dispatchEvent(new Event(type, { bubbles: true }));
  });
}

export async function submit(form: HTMLFormElement): Promise<void> {
  await act(() => void form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));
}
