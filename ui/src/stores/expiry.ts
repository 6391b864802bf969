// A cache is stale once more than its lifetime has passed since its last load began.
export function isExpired(lastUpdate: number | null, ttl: number, now = Date.now()): boolean {
  return !lastUpdate || now - ttl > lastUpdate;
}
