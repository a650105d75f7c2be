// The routes of the signed-in application. A failing screen is replaced by the error screen
// inside the frame; a failure of the frame itself by the error screen alone.
import { createBrowserRouter, type RouteObject } from "react-router";
import { Layout } from "./Layout";
import { RouteError } from "./RouteError";

/** Screens join the table, a module's under its guard, as they are built. */
const screens: RouteObject[] = [];

/** The frame around the given screens, with the error screen for any other path. */
export function frameRoutes(routed: RouteObject[]): RouteObject[] {
  return [
    {
      path: "/",
      element: <Layout />,
      errorElement: <RouteError />,
      children: [{ errorElement: <RouteError />, children: [...routed, { path: "*", element: <RouteError notFound /> }] }],
    },
  ];
}

export function createAppRouter() {
  return createBrowserRouter(frameRoutes(screens));
}
