import type { FakeBridge } from "./fakeBridge";

export interface FakeEvents {
  // Delivers a shell event object to every page callback subscribed to that event name.
  emit(event: string, payload: unknown): void;
  // The event names with a live subscription, in the order they were subscribed.
  subscribed(): string[];
}

// Plays the shell's event plugin: subscriptions answer with an event id, and emitting reaches the
// page the way the native side delivers it. Answers wait for `answerAfter` when one is given.
export function serveEvents(bridge: FakeBridge, answerAfter?: Promise<unknown>): FakeEvents {
  const subscriptions = new Map<number, { event: string; handler: number }>();
  let nextEventId = 1;
  bridge.handle("plugin:event|listen", async ({ event, handler }) => {
    await answerAfter;
    const eventId = nextEventId++;
    subscriptions.set(eventId, { event: event as string, handler: handler as number });
    return eventId;
  });
  bridge.handle("plugin:event|unlisten", ({ eventId }) => {
    subscriptions.delete(eventId as number);
    return null;
  });
  return {
    emit(event, payload) {
      for (const [id, subscription] of subscriptions) {
        if (subscription.event === event) bridge.deliver(subscription.handler, { event, payload, id });
      }
    },
    subscribed: () => [...subscriptions.values()].map((subscription) => subscription.event),
  };
}
