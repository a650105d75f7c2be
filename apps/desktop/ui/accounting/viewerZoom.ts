// The attachment viewer's zoom: steps of 1.25 either way, rounded to two decimals, from 0.25 to 4.
const STEP = 1.25;
const MIN_ZOOM = 0.25;
const MAX_ZOOM = 4;

const held = (zoom: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, Math.round(zoom * 100) / 100));

export const zoomIn = (zoom: number) => held(zoom * STEP);
export const zoomOut = (zoom: number) => held(zoom / STEP);
