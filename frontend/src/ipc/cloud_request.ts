// Cloud requests through the native side, which adds the account token; the token
// never reaches the interface.
import { apiRequest as apiRequestCommand } from "../bindings/commands";
import type { ApiResponse } from "../bindings/types";
import { thrownFailure } from "./command_failure";

const STATUS_TEXTS: Record<number, string> = {
  200: "OK",
  201: "Created",
  204: "No Content",
  400: "Bad Request",
  401: "Unauthorized",
  402: "Payment Required",
  403: "Forbidden",
  404: "Not Found",
  409: "Conflict",
  422: "Unprocessable Entity",
  429: "Too Many Requests",
  500: "Internal Server Error",
  502: "Bad Gateway",
  503: "Service Unavailable",
};

export function statusText(status: number): string {
  return STATUS_TEXTS[status] ?? "";
}

export interface CloudResponse {
  ok: boolean;
  status: number;
  statusText: string;
  headers: Record<string, string>;
  text(): string;
  json(): unknown;
}

export function toCloudResponse(response: ApiResponse): CloudResponse {
  return {
    ok: response.status >= 200 && response.status < 300,
    status: response.status,
    statusText: statusText(response.status),
    headers: response.headers,
    text: () => response.body,
    json: () => JSON.parse(response.body) as unknown,
  };
}

/** Sends one request; rejects with the native failure, its kind kept, when the request could not be made. */
export async function apiRequest(endpoint: string, options: { method?: string; body?: string | null } = {}): Promise<CloudResponse> {
  const result = await apiRequestCommand(endpoint, options.method ?? "GET", options.body ?? null);
  if (result.status === "error") throw thrownFailure(result);
  return toCloudResponse(result.data);
}

export function apiGet(endpoint: string): Promise<CloudResponse> {
  return apiRequest(endpoint);
}

/** POSTs the value as JSON text. */
export function apiPost(endpoint: string, value: unknown): Promise<CloudResponse> {
  return apiRequest(endpoint, { method: "POST", body: JSON.stringify(value) });
}
